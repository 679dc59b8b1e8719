/*
 * Finds, checks, loads and calls the cash program's libraries with fixed-length text buffers. A
 * caller gets its program from cash_program_for(): the one set with set_cash_program(), else one
 * cash_library per installation folder, kept until the program ends. In cash_library, call() goes
 * through available() and refusal() before load(), then keeps the entry point, so a later call of
 * the same name goes straight to the function. The buffers are encoded into byte copies, and the
 * caller's texts change only after every copy has passed its checks.
 */
#include "engines/prices/cash_program.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

#include "framework/run_log.h"
#include "platform/xbase/code_page.h"
#include "platform/xbase/convert.h"

namespace engines::prices {

cash_program::~cash_program() = default;

// A program that never refuses need not override this; the empty text means "not refused".
QString cash_program::refusal(const QString&) { return {}; }

bool cash_library_name(const QString& name)
{
    // The match is case-sensitive, though file() and call() lower the name: "VX62" is turned down
    // here.
    static const QStringList names = {QStringLiteral("vx74"), QStringLiteral("vx62"), QStringLiteral("vx58"),
                                      QStringLiteral("qp_article"), QStringLiteral("qp_pricelist")};
    return names.contains(name);
}

namespace {

const QString log_source = QStringLiteral("cash program");

std::shared_ptr<cash_program>& installed()
{
    // Null until set_cash_program() puts a program in; a null pointer makes cash_program_for() use
    // the library binding.
    static std::shared_ptr<cash_program> p;
    return p;
}

QString fit(const QString& s, int w) { return xbase::padr(s.left(w), w); }

}  // namespace

cash_library::cash_library(QString root) : root_(std::move(root)) {}

cash_library::~cash_library() = default;

QString cash_library::folder(const QString& root)
{
    return QDir(root).filePath(QStringLiteral("INTERFACE/nelvpos")) + u'/';
}

QString cash_library::file(const QString& root, const QString& name)
{
#ifdef Q_OS_WIN
    const QString suffix = QStringLiteral(".dll");
#else
    const QString suffix = QStringLiteral(".so");
#endif
    return folder(root) + name.toLower() + suffix;
}

namespace {

// Why `path` may not be trusted: a link, another user's, or writable by its group or others.
QString untrusted(const QString& path, const char* what)
{
    const QFileInfo fi(path);
    const QString kind = QString::fromLatin1(what);
    // The link test comes first: the owner and permissions read below would be those of the link's
    // target.
    if (fi.isSymLink())
        return QStringLiteral("%1 %2 is a link").arg(kind, path);
#ifndef Q_OS_WIN
    const uint owner = fi.ownerId();
    if (owner != uint(::getuid()) && owner != 0)
        return QStringLiteral("%1 %2 belongs to another user").arg(kind, path);
    if (fi.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther))
        return QStringLiteral("%1 %2 may be written by others than its owner").arg(kind, path);
#endif
    return {};
}

}  // namespace

QString cash_library::refusal(const QString& name)
{
    if (!cash_library_name(name))
        return QStringLiteral("%1 is no library of the cash program").arg(name);
    if (root_.isEmpty())
        return QStringLiteral("no installation folder");
    const QString path = file(root_, name);
    // A file that is not there is not refused: the answer is empty, so available() has to test for
    // the file itself.
    if (!QFileInfo(path).isFile())
        return {};
    QString why = untrusted(QDir(root_).filePath(QStringLiteral("INTERFACE")), "folder");
    // cleanPath() takes off the slash that folder() puts at the end, so the folder's own entry is
    // looked at.
    if (why.isEmpty())
        why = untrusted(QDir::cleanPath(folder(root_)), "folder");
    if (why.isEmpty())
        why = untrusted(path, "library");
    // The last reason is kept per path: the same one is not logged again, a different one is.
    if (!why.isEmpty() && told_[path] != why) {
        told_[path] = why;
        framework::run_log::write(log_source, QStringLiteral("library %1 refused: %2").arg(name, why));
    }
    return why;
}

bool cash_library::available(const QString& name)
{
    return cash_library_name(name) && !root_.isEmpty() && QFileInfo(file(root_, name)).isFile() && refusal(name).isEmpty();
}

// Expects that available() has passed the name; it makes no check of its own. The QLibrary stays
// owned by loaded_, and a failure leaves no entry there, so the next call tries again.
QLibrary* cash_library::load(const QString& name)
{
    const QString path = file(root_, name);
    auto it = loaded_.find(path);
    if (it != loaded_.end())
        return it->second.get();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        framework::run_log::write(log_source, QStringLiteral("library %1 cannot be read").arg(path));
        return nullptr;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    // Logged before load(), because loading already runs the library's own start-up code; the line
    // is there even if that code ends the program.
    framework::run_log::write(log_source, QStringLiteral("loading %1 sha256 %2").arg(path, QString::fromLatin1(hash.result().toHex())));
    auto lib = std::make_unique<QLibrary>(path);
    if (!lib->load()) {
        framework::run_log::write(log_source, QStringLiteral("library %1 not loaded: %2").arg(path, lib->errorString()));
        return nullptr;
    }
    return loaded_.emplace(path, std::move(lib)).first->second.get();
}

const xbase::code_page& cash_library::page()
{
    const QString& name = xbase::settings::defaults().code_page;
    if (!page_ || name != page_name_) {
        // Only the address is kept, so the page that by_name() returns must outlive this object.
        page_ = &xbase::code_page::by_name(name);
        page_name_ = name;
    }
    return *page_;
}

std::optional<int> cash_library::call(const QString& name, std::vector<QString>& buffers)
{
    // One to four buffers, the numbers of arguments the switch below has a signature for.
    if (buffers.empty() || buffers.size() > 4)
        return std::nullopt;
    // The file is judged when it is loaded; a library in memory is not read again.
    QFunctionPointer fn = nullptr;
    if (auto kept = functions_.find(name); kept != functions_.end()) {
        fn = kept->second;
    } else {
        if (!available(name))
            return std::nullopt;
        QLibrary* lib = load(name);
        if (!lib)
            return std::nullopt;
        fn = lib->resolve(name.toLower().toLatin1().constData());
        if (!fn) {
            framework::run_log::write(log_source, QStringLiteral("%1 has no function %1").arg(name));
            return std::nullopt;
        }
        functions_[name] = fn;
    }
    // Each buffer in the code page with one guard byte (0) behind it: a library that writes
    // past its buffer, or shortens it with a 0 of its own, gives no answer.
    std::vector<QByteArray> bytes;
    bytes.reserve(buffers.size());
    const xbase::code_page& cp = page();
    for (const QString& b : buffers) {
        // one byte a character: a buffer's length in bytes is its length in characters
        QByteArray a(b.size() + 1, '\0');
        for (qsizetype i = 0; i < b.size(); ++i) {
            const int byte = cp.from_unicode(b[i]);
            // A character the code page lacks becomes "?", never nothing, so the fields behind it
            // keep their positions.
            a[i] = byte < 0 ? '?' : char(byte);
        }
        bytes.push_back(std::move(a));
    }
    char* p[4] = {nullptr, nullptr, nullptr, nullptr};
    for (size_t i = 0; i < bytes.size(); ++i)
        p[i] = bytes[i].data();
    int rc = 0;
    switch (bytes.size()) {
    case 1:
        rc = reinterpret_cast<int (*)(char*)>(fn)(p[0]);
        break;
    case 2:
        rc = reinterpret_cast<int (*)(char*, char*)>(fn)(p[0], p[1]);
        break;
    case 3:
        rc = reinterpret_cast<int (*)(char*, char*, char*)>(fn)(p[0], p[1], p[2]);
        break;
    // Four buffers: the size test at the start leaves no other number.
    default:
        rc = reinterpret_cast<int (*)(char*, char*, char*, char*)>(fn)(p[0], p[1], p[2], p[3]);
        break;
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
        const qsizetype n = bytes[i].size() - 1;
        // For a buffer of 36 characters, byte 36 must still be 0 and no 0 may stand in bytes 0-35;
        // a 0 at byte 9 gives a length of 9 and the answer is refused.
        if (bytes[i][n] != '\0' || qstrnlen(bytes[i].constData(), size_t(n)) != size_t(n)) {
            framework::run_log::write(log_source, QStringLiteral("%1 answered outside buffer %2 of %3 characters; answer refused")
                                                      .arg(name)
                                                      .arg(i + 1)
                                                      .arg(n));
            return std::nullopt;
        }
    }
    // A loop of its own, after all buffers are checked: a bad second buffer must not leave the
    // first one already changed.
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i].chop(1);
        buffers[i] = cp.decode(bytes[i]);
    }
    return rc;
}

cash_program& cash_program_for(const QString& root)
{
    if (installed())
        return *installed();
    // Kept per folder, so that loaded libraries, entry points and logged refusals last from one
    // call to the next.
    static std::map<QString, std::unique_ptr<cash_library>> by_root;
    auto& lib = by_root[root];
    if (!lib)
        lib = std::make_unique<cash_library>(root);
    return *lib;
}

// A null `p` brings back the library binding. References handed out earlier by cash_program_for()
// do not keep the replaced program alive.
void set_cash_program(std::shared_ptr<cash_program> p) { installed() = std::move(p); }

QString cash_params(const QString& user, const QString& nelvpos_no, const QString& seclevel, const QString& nelvpos_dr)
{
    // For example user "ANNA", number "1", level "05" and drive "C:" give "ANNA    1 05C".
    return fit(user, 8) + fit(nelvpos_no, 2) + fit(seclevel, 2) + fit(nelvpos_dr, 1);
}

}  // namespace engines::prices
