#pragma once
// Every event of one XML pass in one text: starts with their attributes, text (pieces joined),
// ends, each marked by a character no XML text can hold. stopAfter: the callbacks stop the pass
// after that many events. For comparing the reader's two ways over the same part.
#include "XML.h"

#include <QString>

inline QString xmlEvents(const QByteArray &part, XML::Way way, int stopAfter = -1)
{
    QString log;
    int count = 0;
    XML *self = nullptr;
    const auto counted = [&] {
        if (++count == stopAfter)
            self->stop();
    };
    XML xml(
        [&](QStringView name, const XML::Attributes &a) {
            log += u'\x01' + name.toString();
            for (qsizetype i = 0; i < a.size(); ++i)
                log += u'\x02' + a.qualifiedName(i).toString() + u'=' + a.valueAt(i).toString();
            log += u'\x03';
            counted();
        },
        [&](QStringView text) {
            log += text;
            counted();
        },
        [&](QStringView name) {
            log += u'\x04' + name.toString() + u'\x03';
            counted();
        });
    self = &xml;
    xml.parse(part, way);
    return log;
}
