#pragma once
// The ARCA book window: the ARCA ECN's order book of one stock symbol ("ARCA" n ".arc").
#include "books/EcnBookDoc.h"
#include "books/EcnBookView.h"

class CARCADoc : public CEcnBookDoc {};

class CARCA : public CEcnOrderBookView {
public:
    static const Traits kTraits;
    CARCA();
};
