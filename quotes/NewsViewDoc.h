#pragma once
// CNewsViewDoc: the news window's document. It holds no settings and writes nothing of its
// own; "名前をつけて 保存..." writes an empty file.
//
// Threading: the user-interface thread only.
#include "platform/ui/doc/Document.h"

class CNewsViewDoc : public pf::Document {
public:
    CNewsViewDoc();
    ~CNewsViewDoc() override;
    void Serialize(pf::Archive& ar) override;
};
