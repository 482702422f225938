s = "a" & _
    "b" ' comment
Rem remark
d = #12/14/2026 9:30:00 AM#
h = &HFF + &O17
