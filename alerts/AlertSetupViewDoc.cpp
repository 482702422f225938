/*
 * Gives the alert setup window a document whose serialization does nothing.
 */
#include "alerts/AlertSetupViewDoc.h"

CAlertSetupViewDoc::CAlertSetupViewDoc() = default;
CAlertSetupViewDoc::~CAlertSetupViewDoc() = default;

void CAlertSetupViewDoc::Serialize(pf::Archive&) {}
