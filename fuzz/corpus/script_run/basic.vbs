Option Explicit
Dim a, b(3)
Const K = 5
Function F(ByVal x, y)
  F = x * y
End Function
If F(2, 3) > 5 Then a = "big" Else a = "small"
