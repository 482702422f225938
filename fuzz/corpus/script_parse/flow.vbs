Select Case x
  Case 1, 2: y = 1
  Case 3 To 5
    y = 2
  Case Is > 10: y = 3
  Case Else: y = 4
End Select
Do While i < 10: i = i + 1: Loop
While j < 3: j = j + 1: Wend
