Set o = HotkeyScriptObject
o.SetQty 0
o.SetTradeCondition "MKT"
o.SetPriceType "bid"
o.SetPricePercent -2
o.SetFrequency 3
r = o.StockBuy
r = o.StockShort()
