// kvdde: talks to the quote-exchange service from a terminal or a script.
//   kvdde [-s SOCKET] [-f text|table] [-n COUNT] [-t SECONDS] SERVICE TOPIC request ITEM...
//   kvdde [...] SERVICE TOPIC watch ITEM...     prints "ITEM<TAB>VALUE" for each advised value
//   kvdde [...] SERVICE TOPIC                   reads commands from standard input:
//                                               request|advise|unadvise ITEM [text|table], quit
// Exit status: 0 done, 1 usage, 2 service unreachable, 3 refused, 4 time-out or hang-up.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <algorithm>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/dde/DdeClient.h"
#include "platform/dde/DdeTable.h"

namespace {

// Returns the exit status for wrong usage, so main can return the call itself.
int Usage() {
    std::fprintf(stderr,
                 "usage: kvdde [-s SOCKET] [-f text|table] [-n COUNT] [-t SECONDS] SERVICE TOPIC "
                 "[request ITEM... | watch ITEM...]\n"
                 "without a command, reads lines from standard input: request|advise|unadvise ITEM "
                 "[text|table], quit\n");
    return 1;
}

// A value as text; one line when `oneLine` (table rows joined by ';').
std::string Render(const std::string& bytes, pf::DdeFormat f, bool oneLine) {
    std::string text;
    if (f == pf::DdeFormat::Table) {
        const auto t = pf::DecodeTable(bytes);
        // The marker stands in for the value, so a table that can't be decoded still gives an
        // output line and doesn't change the exit status.
        if (!t) return "#BADTABLE";
        text = pf::TableToText(*t);
    } else {
        text = bytes;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '\0')) text.pop_back();
    std::string out;
    // CRLF counts as one break: the '\r' is skipped and the '\n' after it is turned into the
    // separator. With the trailing breaks and NULs already removed, "a\r\nb\r\n" becomes "a;b" in
    // one-line mode.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\n' || c == '\r')
            out += oneLine ? ';' : '\n';
        else
            out += c;
    }
    return out;
}

void PrintPush(const pf::DdePush& p) {
    std::printf("%s\t%s\n", p.item.c_str(), Render(p.bytes, p.format, true).c_str());
    // Standard output is fully buffered when it goes to a pipe, so without the flush a script
    // would see values late and in blocks.
    std::fflush(stdout);
}

// Serves standard input and the socket from one loop and returns the exit status. Pushes the
// client already holds are printed before poll, because poll sees only unread bytes on the socket
// and could sleep while they wait.
int Interactive(pf::DdeClient& client, pf::DdeFormat defFormat) {
    std::string pending;
    for (;;) {
        while (client.HasPush()) PrintPush(*client.WaitPush(0));
        if (client.Closed()) {
            std::fprintf(stderr, "kvdde: the service hung up\n");
            return 4;
        }
        pollfd fds[2] = {{0, POLLIN, 0}, {client.Fd(), POLLIN, 0}};
        // A signal leaves both revents at the zero set above, so an interrupted poll falls through
        // to the next round.
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return 4;
        // A hang-up also shows in revents and leads to Pump; Closed() is then tested at the top of
        // the loop.
        if (fds[1].revents) client.Pump();
        if (!fds[0].revents) continue;
        char buf[1024];
        const ssize_t n = ::read(0, buf, sizeof buf);
        if (n <= 0) return 0;
        pending.append(buf, static_cast<size_t>(n));
        // One read may bring several commands or part of one. Complete lines are taken off the
        // front, and the rest stays in pending for the next read.
        for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
            std::istringstream line(pending.substr(0, nl));
            pending.erase(0, nl + 1);
            std::string cmd, item, fmtText;
            // Missing words leave their strings empty, which the checks below rely on.
            line >> cmd >> item >> fmtText;
            if (cmd.empty()) continue;
            if (cmd == "quit") return 0;
            pf::DdeFormat f = defFormat;
            if (!fmtText.empty()) {
                const auto parsed = pf::ParseDdeFormat(fmtText);
                if (!parsed) {
                    std::fprintf(stderr, "kvdde: unknown format %s\n", fmtText.c_str());
                    continue;
                }
                f = *parsed;
            }
            std::string error;
            if (item.empty() || (cmd != "request" && cmd != "advise" && cmd != "unadvise")) {
                std::fprintf(stderr, "kvdde: request|advise|unadvise ITEM [text|table], or quit\n");
                continue;
            }
            bool ok = true;
            if (cmd == "request") {
                const auto v = client.Request(item, f, &error);
                if (v) std::printf("%s\t%s\n", item.c_str(), Render(*v, f, true).c_str());
                ok = v.has_value();
            } else if (cmd == "advise") {
                ok = client.Advise(item, f, &error);
                if (ok) std::printf("OK advise %s\n", item.c_str());
            } else {
                // Without a typed format, unadvise passes none instead of defFormat, so it ends
                // every loop on the item and not just those in the default format.
                ok = client.Unadvise(item, fmtText.empty() ? std::nullopt : std::optional<pf::DdeFormat>(f), &error);
                if (ok) std::printf("OK unadvise %s\n", item.c_str());
            }
            // Failures go to standard output beside the answers, so a script reading it gets the
            // outcome of each request, advise or unadvise in the order sent.
            if (!ok) std::printf("ERR %s %s\n", item.c_str(), error.c_str());
            std::fflush(stdout);
        }
    }
}

}  // namespace

// Checks the whole command line before touching the socket, then opens, connects and runs one of
// three modes: interactive, request or watch. The service and topic come first after the options,
// then the command and its items.
int main(int argc, char** argv) {
    std::string socketPath;
    pf::DdeFormat format = pf::DdeFormat::Text;
    // Negative values mean no limit: watch then runs without a count or a deadline.
    long count = -1;
    double seconds = -1;
    int opt;
    while ((opt = ::getopt(argc, argv, "s:f:n:t:h")) != -1) {
        switch (opt) {
            case 's': socketPath = optarg; break;
            case 'f': {
                const auto f = pf::ParseDdeFormat(optarg);
                if (!f) return Usage();
                format = *f;
                break;
            }
            case 'n': count = std::strtol(optarg, nullptr, 10); break;
            case 't': seconds = std::strtod(optarg, nullptr); break;
            default: return Usage();
        }
    }
    if (argc - optind < 2) return Usage();
    const std::string service = argv[optind], topic = argv[optind + 1];
    const std::string command = argc - optind > 2 ? argv[optind + 2] : "";
    // The min keeps the start inside argv when no command is given: with argc 3 and optind 1,
    // optind + 3 is 4, so argc is used and the list is empty.
    std::vector<std::string> items(argv + std::min(argc, optind + 3), argv + argc);
    if (!command.empty() && ((command != "request" && command != "watch") || items.empty())) return Usage();
    if (socketPath.empty()) socketPath = pf::DefaultDdeSocketPath();

    pf::DdeClient client;
    std::string error;
    if (!client.Open(socketPath, &error)) {
        std::fprintf(stderr, "kvdde: %s\n", error.c_str());
        return 2;
    }
    if (!client.Connect(service, topic, &error)) {
        std::fprintf(stderr, "kvdde: connect %s %s: %s\n", service.c_str(), topic.c_str(), error.c_str());
        // The exit status is chosen from the start of the client's error text, so rewording those
        // messages in DdeClient would turn a time-out or hang-up (4) into a refusal (3).
        return error.rfind("no answer", 0) == 0 || error.rfind("the service", 0) == 0 ? 4 : 3;
    }
    if (command.empty()) return Interactive(client, format);

    if (command == "request") {
        // A failed item doesn't stop the ones after it, but the status stays 3 once one has
        // failed.
        int status = 0;
        for (const std::string& item : items) {
            const auto v = client.Request(item, format, &error);
            if (!v) {
                std::fprintf(stderr, "kvdde: request %s: %s\n", item.c_str(), error.c_str());
                status = 3;
                continue;
            }
            // A single item may print over several lines; with more items each value takes one
            // line, so lines and items can be matched.
            std::printf("%s\n", Render(*v, format, items.size() > 1).c_str());
        }
        return status;
    }

    // Unlike request, watch gives up at the first item that is refused.
    for (const std::string& item : items) {
        if (!client.Advise(item, format, &error)) {
            std::fprintf(stderr, "kvdde: advise %s: %s\n", item.c_str(), error.c_str());
            return 3;
        }
    }
    // The clock starts after the advise calls, so their time isn't counted; 2.5 seconds becomes
    // 2500 ms. Without -t the result is not used.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    for (long seen = 0; count < 0 || seen < count; ++seen) {
        int wait = -1;
        if (seconds >= 0) {
            wait = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
            // Time running out is the normal end without -n, but a failure when a wanted number of
            // values hasn't arrived. Testing for <= 0 also keeps a negative remainder from
            // reaching WaitPush, where -1 stands for no time limit.
            if (wait <= 0) return count < 0 ? 0 : 4;
        }
        const auto p = client.WaitPush(wait);
        if (!p) {
            if (client.Closed()) {
                std::fprintf(stderr, "kvdde: the service hung up\n");
                return 4;
            }
            return count < 0 ? 0 : 4;
        }
        PrintPush(*p);
    }
    return 0;
}
