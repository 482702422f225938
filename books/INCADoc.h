#pragma once
// CREDIDoc: the settings of one INCA book window, its ".inc" file. The file is laid out as
// every ECN book's (symbol, font, seven level colours, link id, always on top), so the
// document is the shared one under the INCA window's own class.
#include "books/EcnBookDoc.h"

class CREDIDoc : public CEcnBookDoc {
public:
    CREDIDoc() = default;
    ~CREDIDoc() override = default;
};
