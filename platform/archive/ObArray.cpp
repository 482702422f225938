#include "platform/archive/ObArray.h"

namespace pf {

PF_IMPLEMENT_SERIAL_AS(ObArray, "CObArray", 0)

void ObArray::Serialize(Archive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(items.size());
        for (const auto& item : items) ar.WriteObject(item.get());
    } else {
        // ReadObjectArray checks the count against the bytes left before allocating.
        items = ar.ReadObjectArray(nullptr);
    }
}

}  // namespace pf
