// endpoint_map: where a connection to an outside host goes instead, in builds made for tests
// and the demo only (CMake option HQ_TEST_ENDPOINTS, which defines the same name for this
// library). There, a channel's host and port can be sent to a port on loopback, so that the
// real programs reach the fakes of the test suite and of the demo; the host name is kept for
// the TLS check, and the fake's certificate authority (a file) is trusted for that endpoint
// alone. In any other build nothing is mapped and nothing is read.
//
// The map is never taken from the environment: a test sets it in its own process (`set`),
// and a program started by a test or in the demo reads the file hqendpoints.txt of its
// installation folder (`load_installation`; without that call the first look-up reads the
// file of the working folder, which is the installation folder of kovauto and hqdesk), one
// entry a line:
//
//     <host> <port> <loopback port> [<CA certificate file, PEM>]
//
// ("#" begins a comment line). A target is always 127.0.0.1.
#pragma once

#include <optional>

#include <QString>

namespace net {

class endpoint_map {
public:
    struct target {
        int port = 0;       // on 127.0.0.1
        QString ca_file;    // trusted in addition to the system's authorities, for this endpoint
    };

    static QString file_name() { return QStringLiteral("hqendpoints.txt"); }
    // Whether this build honours a map at all.
    static bool honoured();

    // Where host:port goes instead; nothing when it is not mapped (always, outside test builds).
    static std::optional<target> find(const QString& host, int port);

    // Test builds: maps host:port (host compared without regard to case).
    static void set(const QString& host, int port, const target& to);
    static void clear();
    // Test builds: the entries of `path` added to the map; false, with `problem`, for a line
    // that cannot be read (the lines before it count). A missing file is no problem.
    static bool load(const QString& path, QString& problem);
    // hqendpoints.txt of the installation folder `root`.
    static bool load_installation(const QString& root, QString& problem);
};

}  // namespace net
