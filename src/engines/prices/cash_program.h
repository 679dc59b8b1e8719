// The outside cash/check-in program, reached through the functions of its libraries (vx62
// sends a reservation, vx58 asks a balance, ...). Each function takes fixed-length text
// buffers that it may change in place and returns 0 on success.
//
// cash_library is the real binding: it loads a library only from the fixed folder
// INTERFACE/nelvpos below the installation (never from a folder a setting or data names),
// only the five libraries by their exact names, and only while that folder, INTERFACE and
// the file are writable by their owner alone (the program's user or the system's): a folder
// or file that its group or anybody may write, a link or a file of another user is refused
// with the reason (refusal(), written to the run log once),
// logs the file's path and SHA-256 before loading it, hands every buffer over in the
// installation's single-byte code page with one guard byte behind it, and refuses an answer
// that wrote past a buffer or cut it short. Tests and other programs install their own
// cash_program with set_cash_program().
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QtGlobal>

class QLibrary;
namespace xbase {
class code_page;
}

namespace engines::prices {

class cash_program {
public:
    virtual ~cash_program();
    // The library `name` ("vx62") is there to be called.
    virtual bool available(const QString& name) = 0;
    // Calls the function `name` of the library `name` with the buffers, which come back as
    // the library left them (same lengths). The function's result; nothing when it could not
    // be called or its answer was refused (the buffers then stay as they were).
    virtual std::optional<int> call(const QString& name, std::vector<QString>& buffers) = 0;
    // Why the library `name` is refused though it is there (empty: not refused), for the
    // caller's message.
    virtual QString refusal(const QString& name);
};

// The libraries of the cash program: vx74, vx62, vx58, qp_article, qp_pricelist.
bool cash_library_name(const QString& name);

class cash_library : public cash_program {
public:
    // The libraries of the installation whose folder is `root`.
    explicit cash_library(QString root);
    ~cash_library() override;

    // root/INTERFACE/nelvpos/, with the separator at the end.
    static QString folder(const QString& root);
    // The file of library `name` in that folder ("vx62.dll" on Windows, "vx62.so" elsewhere).
    static QString file(const QString& root, const QString& name);

    bool available(const QString& name) override;
    std::optional<int> call(const QString& name, std::vector<QString>& buffers) override;
    QString refusal(const QString& name) override;

private:
    QLibrary* load(const QString& name);
    const xbase::code_page& page();
    QString root_;
    std::map<QString, std::unique_ptr<QLibrary>> loaded_;
    std::map<QString, QString> told_;  // refusals already written to the run log
    std::map<QString, QFunctionPointer> functions_;  // entry points of the loaded libraries
    // the code page of the buffers, looked up again only when its setting changes
    QString page_name_;
    const xbase::code_page* page_ = nullptr;
};

// The installed program, else the library binding of the installation at `root`.
cash_program& cash_program_for(const QString& root);
void set_cash_program(std::shared_ptr<cash_program> p);

// The 13-character parameter block of every call: user (8), the house's cash number (2),
// security level (2), first character of the house's drive letter (1).
QString cash_params(const QString& user, const QString& nelvpos_no, const QString& seclevel, const QString& nelvpos_dr);

}  // namespace engines::prices
