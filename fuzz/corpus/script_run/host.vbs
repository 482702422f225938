HotkeyScriptObject.Buy 100, "ARCA"
n = Buy(200, "NSDQ")
Qty = 5
Print Last, GetBid(2), Qty
Sub Main()
  For Each v In Array(1, 2, 3): Print v: Next
End Sub
