On Error Resume Next
x = 1 / 0
Print Err.Number, Err.Description
Err.Clear
ReDim a(3)
a(1) = "x"
ReDim Preserve a(5)
Print Join(a, ","), UBound(a)
Print Replace("abc", "b", "x"), Split("a b")(1), Mid("hello", 2, 3)
