Set o = HotkeyScriptObject
For i = -2 To 4
  a = o.GetBidMMID(i) & o.GetAsk(i) & o.GetBidVol(i)
Next
b = o.Routes & o.Symbol & o.Exchange & o.HardToBorrow & o.IsECN("ARCA")
c = o.SellAllLongs And o.BuyAllShorts And o.ExitAllNPositions
o.HelpAbout
o.MsgBox "hi"
