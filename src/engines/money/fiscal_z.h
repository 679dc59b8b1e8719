// fiscal_z: the Z reports that close a shift in Italy (the desk's fiscal printer, house
// fiscal mode "4") and Poland (the fiscal service, mode "5"). The desk's entry of code list
// "italy" or "poland" names the address and, after a comma, a mode letter.
//
// fiscal_it posts, in a SOAP envelope, the printer command that reads the printer's serial
// and then the given XML; fiscal_pl posts the XML as it is. Both wait at most 30 seconds,
// return the answer's body on HTTP 200 and an empty text otherwise; every failure is
// appended to the signature error file of the installation in `root`.
#pragma once

#include <QString>

namespace engines::money {

class fiscal_z {
public:
    struct desk_service {
        QString address;
        QString mode;   // one letter, upper case; blank when none
        static desk_service parse(const QString& control);
    };

    static QString fiscal_it(const QString& xml, const QString& url, const QString& root, const QString& desk = {});
    static QString fiscal_pl(const QString& xml, const QString& url, const QString& root, const QString& desk = {});
};

}  // namespace engines::money
