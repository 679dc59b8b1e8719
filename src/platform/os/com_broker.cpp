/*
 * Holds one process-wide broker pointer, which is never deleted here, so whoever installs a broker
 * keeps it alive while it is set. The rest converts text arguments to and from the spaced Base64
 * form.
 */
#include "platform/os/com_broker.h"

#include <QByteArray>

namespace os {

namespace {

com_broker*& installed()
{
    static com_broker* b = nullptr;
    return b;
}

}  // namespace

com_broker* com_broker::current() { return installed(); }
void com_broker::set_current(com_broker* b) { installed() = b; }

bool com_broker::hosted() { return qEnvironmentVariable("HQ_HOSTED") == QLatin1String("1"); }

QString com_broker::encode(const QString& text)
{
    const QString base = QString::fromLatin1(text.toUtf8().toBase64());
    QString out;
    out.reserve(base.size() * 2);
    for (QChar c : base) {
        out += c;
        out += u' ';
    }
    return out;
}

QString com_broker::decode(const QString& text)
{
    QByteArray base;
    // "A" is encoded as "Q Q = = "; indexes 0, 2, 4 and 6 give back QQ==.
    for (int i = 0; i < text.size(); i += 2)
        base += text.at(i).toLatin1();
    return QString::fromUtf8(QByteArray::fromBase64(base));
}

}  // namespace os
