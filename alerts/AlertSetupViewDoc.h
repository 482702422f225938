#pragma once
// CAlertSetupViewDoc: the alert setup window's document. It holds nothing and writes nothing:
// the alerts live in the trade engine and on the server.
//
// Threading: the user-interface thread only.
#include "platform/ui/doc/Document.h"

class CAlertSetupViewDoc : public pf::Document {
public:
    CAlertSetupViewDoc();
    ~CAlertSetupViewDoc() override;
    void Serialize(pf::Archive& ar) override;
};
