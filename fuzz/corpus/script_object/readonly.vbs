a = 1
b = 2
HotkeyScriptObject.Last = 5
