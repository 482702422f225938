#pragma once
// The framework's object array as an archived object of its own (class "CObArray",
// schema 0): a count, then each element with its class tag. Documents that store an
// array through a pointer (rather than inline) write this.
#include <memory>
#include <vector>

#include "platform/archive/Archive.h"

namespace pf {

class ObArray : public Object {
    PF_DECLARE_SERIAL(ObArray)
public:
    void Serialize(Archive& ar) override;

    std::vector<std::shared_ptr<Object>> items;
};

}  // namespace pf
