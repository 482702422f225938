#pragma once
// CNYSEDoc: the settings of one NYSE book window, its ".nys" file. The fields and their order
// are those of every ECN book window (CEcnBookDoc): symbol, font, seven level colours, link id,
// always on top.
#include "books/EcnBookDoc.h"

class CNYSEDoc : public CEcnBookDoc {
public:
    CNYSEDoc() = default;
    ~CNYSEDoc() override = default;
};
