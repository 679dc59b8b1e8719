#include "scanner_floor.h"

#include <utility>
#include <vector>

#include <QXmlStreamReader>

namespace bench_sync {

scan_tally scan_floor(const QString& answer, std::vector<QByteArray>* records)
{
    scan_tally t;
    QXmlStreamReader r(answer);
    std::vector<std::pair<QString, QString>> record;
    record.reserve(64);
    struct open {
        QString name;
        bool has_child = false;
    };
    std::vector<open> stack;
    QString text;
    bool in_list = false;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QString name = r.name().toString();
            if (!in_list) {
                in_list = name == u"bookings";
                if (in_list)
                    stack.push_back({name});
                break;
            }
            if (!stack.back().has_child) {
                stack.back().has_child = true;
                record.emplace_back(stack.back().name, QStringLiteral("START"));
            }
            if (name == u"booking")
                record.clear();
            stack.push_back({name});
            text.clear();
            break;
        }
        case QXmlStreamReader::Characters:
            if (!r.isWhitespace())
                text = r.text().toString();
            break;
        case QXmlStreamReader::EndElement: {
            if (!in_list)
                break;
            const open o = std::move(stack.back());
            stack.pop_back();
            if (stack.empty())
                return t;
            if (o.name == u"booking") {
                ++t.bookings;
                t.entries += qsizetype(record.size());
                if (records) {
                    QByteArray lines;
                    for (const auto& [key, value] : record)
                        lines += key.toUtf8() + '=' + value.toUtf8() + '\n';
                    records->push_back(lines);
                }
            }
            if (!text.isEmpty())
                record.emplace_back(o.name, text);
            if (o.has_child)
                record.emplace_back(o.name, QStringLiteral("STOP"));
            text.clear();
            break;
        }
        default:
            break;
        }
    }
    return t;
}

}  // namespace bench_sync
