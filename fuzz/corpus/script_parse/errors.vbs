x = (1 + 
If x Then
y = "unterminated
Dim 5
