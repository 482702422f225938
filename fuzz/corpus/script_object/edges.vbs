HotkeyScriptObject.SetTIFType ""
HotkeyScriptObject.SetMMID String(5000, "x")
HotkeyScriptObject.SetPriceType ""
HotkeyScriptObject.SetFrequency 40000
