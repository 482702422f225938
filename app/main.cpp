// The program's entry. At this stage it brings up the platform core in the working
// directory (profile store, user-interface loop), runs the loop until it is told to quit,
// and exits cleanly; the application object and the presenter take over as they arrive.
#include <cstdio>

#include "platform/base/Profile.h"
#include "platform/ui/MessageLoop.h"

int main() {
    pf::MessageLoop loop;
    pf::SetRegistryKey("OBRI");
    std::printf("Kestrelvane PRO: platform core started in the working directory\n");
    pf::PostQuitMessage(0);
    const int code = loop.Run();
    std::printf("Kestrelvane PRO: stopped (%d)\n", code);
    return code;
}
