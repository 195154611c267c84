#pragma once
// A small event reader over one XML part of an Office package: element starts (bare name and
// attributes), runs of characters and element ends, in one pass without a tree.
//
// Names are bare: what follows the last ":" of the qualified name, so namespaces (declared or
// not) never matter. Runs made only of white space are delivered as text. Nothing external is
// ever fetched: no DTD is loaded, no entity resolver is set, and the stream reader's limit on
// entity expansion stays. A parse error ends the pass; what the callbacks did before it stands.
#include <QByteArray>
#include <QStringView>
#include <QXmlStreamAttributes>
#include <functional>

class XML
{
public:
    // The attributes of one element start, looked up by bare name.
    class Attributes
    {
    public:
        explicit Attributes(const QXmlStreamAttributes &all) : m_all(all) {}
        // The value of the attribute with this bare name; when two share it, the later one.
        [[nodiscard]] QStringView value(QStringView bare) const;
        [[nodiscard]] bool has(QStringView bare) const;

    private:
        const QXmlStreamAttributes &m_all;
    };

    using Open = std::function<void(QStringView name, const Attributes &attributes)>;
    using Text = std::function<void(QStringView text)>;
    using Close = std::function<void(QStringView name)>;

    explicit XML(Open open, Text text = {}, Close close = {});

    // One pass over the part. Returns early when a callback calls stop().
    void parse(const QByteArray &part);
    // Ends the pass after the current callback.
    void stop() { m_stopped = true; }

    // The part of a qualified name after its last ":"; a name without one, or one made only of
    // colons, stays as it is.
    [[nodiscard]] static QStringView bare(QStringView qualified);

private:
    Open m_open;
    Text m_text;
    Close m_close;
    bool m_stopped = false;
};
