// A file written beside its target under a name of its own and renamed over the target when
// complete, for writers that need a path rather than a device (libxlsxwriter, libzip): a
// failed or stopped write leaves an existing file as it was.
#pragma once

#include <QByteArray>
#include <QString>

namespace report {

class part_file {
public:
    explicit part_file(QString target);
    ~part_file();  // removes the part unless committed
    part_file(const part_file&) = delete;
    part_file& operator=(const part_file&) = delete;

    const QByteArray& path() const { return path_; }  // encoded for the C libraries
    // Renames the part over the target; false with the reason in `error` when it cannot.
    bool commit(QString* error);

private:
    QString target_;
    QString part_;
    QByteArray path_;
    bool committed_ = false;
};

}  // namespace report
