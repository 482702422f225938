/*
 * Stores and loads small test objects through an archive; each loading branch must read the fields
 * in the order its storing branch wrote them.
 */
#include "TestClasses.h"

namespace archive_test {

PF_IMPLEMENT_SERIAL(Tiny, 1)
PF_IMPLEMENT_SERIAL(Other, 1)
PF_IMPLEMENT_SERIAL(Node, 3)

void Tiny::Serialize(pf::Archive& ar) {
    if (ar.IsStoring()) {
        ar << v;
        return;
    }
    schemaSeen = ar.GetObjectSchema();
    ar >> v;
    if (v < 0) throw pf::ArchiveError("negative value");
}

void Other::Serialize(pf::Archive& ar) {
    if (ar.IsStoring()) ar << v;
    else ar >> v;
}

void Node::Serialize(pf::Archive& ar) {
    if (ar.IsStoring()) {
        ar << name;
        ar.WriteObject(tiny.get());
        ar.WriteObject(child.get());
        return;
    }
    ar >> name;
    schemaBefore = ar.GetObjectSchema();
    tiny = ar.ReadObjectAs<Tiny>();
    child = ar.ReadObjectAs<Node>();
    // Tiny has schema 1 and Node 3, so a nested read that disturbed the outer schema would show
    // here.
    schemaAfter = ar.GetObjectSchema();
}

}  // namespace archive_test
