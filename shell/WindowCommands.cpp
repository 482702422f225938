/*
 * Asks about modified documents before closing any, so a cancelled save leaves everything open.
 */
#include "shell/WindowCommands.h"

#include "platform/ui/doc/DocTemplate.h"

bool CloseAllDataWindows() {
    pf::DocManager* docs = pf::GetDocManager();
    if (docs == nullptr) return true;
    if (!docs->SaveAllModified()) return false;
    docs->CloseAllDocuments(false);
    return true;
}
