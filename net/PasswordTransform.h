#pragma once
// The password-change request (type 'g') and the byte transform that hides its payload.
//
// The payload ",user,account,old password,new password" goes out obscured with a fixed,
// reversible, position-keyed transform that the servers know. It is obfuscation the servers
// expect, NOT encryption: anyone holding this code can undo it. The wire scrambling of the
// connection is applied on top, as for every frame.
//
// The transform maps each printable ASCII byte (0x20..0x7E) to another printable byte,
// depending on its position, and leaves every other byte as it is. So an obscured payload never
// holds SOH, ETX or NUL (its clear form holds none: the fields are checked), the frame stays one
// frame, and code-page-932 lead bytes pass unchanged.
//
// Threading: pure functions, any thread.
#include <optional>
#include <string>
#include <string_view>

// The payload as it goes on the wire, and back. RevealPasswordPayload(ObscurePasswordPayload(p))
// == p for every byte string p, and the other way round.
std::string ObscurePasswordPayload(std::string_view payload);
std::string RevealPasswordPayload(std::string_view obscured);

// The four fields of a password change, as the program holds them (UTF-8).
struct CPasswordChange {
    std::string userName;
    std::string account;
    std::string oldPassword;
    std::string newPassword;
};

// SOH 'g' obscured(",user,account,old,new") ETX, the fields converted to code page 932.
// nullopt when a field holds a separator of the frame (comma, SOH, ETX, a control byte) or a
// character code page 932 cannot carry.
std::optional<std::string> ComposeChangePasswordRequest(const CPasswordChange& change);

// The server's side: the four fields of a whole 'g' frame (SOH .. ETX), converted back to
// UTF-8. nullopt when the frame is not a 'g' frame or its revealed payload is not exactly
// four comma-led fields.
std::optional<CPasswordChange> ReadChangePasswordRequest(std::string_view frame);
