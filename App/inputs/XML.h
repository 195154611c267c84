#pragma once
// A small event reader over one XML part of an Office package: element starts (bare name and
// attributes), runs of characters and element ends, in one pass without a tree.
//
// Names are bare: what follows the last ":" of the qualified name, so namespaces (declared or
// not) never matter. Runs made only of white space are delivered as text. A parse error ends
// the pass; what the callbacks did before it stands.
//
// A part costs memory in proportion to its bytes, whatever they say. Its document type
// declaration is left out before the stream reader sees it (a part never needs one, and its
// entities are how a few hundred bytes expand to gigabytes), so a reference to an entity other
// than the five predefined ones ends the pass. Elements nested deeper than depthCap fold into
// the one at the cap: their starts and ends are not reported, their text is. A long run of
// characters is reported in pieces of at most 64 KB, so holding one costs no more than that.
// Nothing external is ever fetched.
//
// UTF-8 parts are read straight from their bytes as far as they hold only markup that is
// certainly well formed (what Office writes); at the first thing that may not be (an error, a
// declaration, a reference to an entity, a run or element left open at the end, nesting at the
// cap) the rest goes to the stream reader with the elements still open, so the events are the
// ones the stream reader alone would give, several times faster.
#include <QByteArray>
#include <QList>
#include <QStringView>
#include <QXmlStreamAttributes>
#include <functional>
#include <utility>

class XML
{
public:
    // Deepest element reported; Office parts stay far below it.
    static constexpr int depthCap = 1000;

    // The attributes of one element start, looked up by bare name.
    class Attributes
    {
    public:
        // Qualified name and value, in the order written.
        using Pairs = QList<std::pair<QStringView, QStringView>>;
        explicit Attributes(const QXmlStreamAttributes &all) : m_stream(&all) {}
        explicit Attributes(const Pairs &all) : m_pairs(&all) {}
        // The value of the attribute with this bare name; when two share it, the later one.
        [[nodiscard]] QStringView value(QStringView bare) const;
        [[nodiscard]] bool has(QStringView bare) const;
        [[nodiscard]] qsizetype size() const { return m_stream ? m_stream->size() : m_pairs->size(); }
        [[nodiscard]] QStringView qualifiedName(qsizetype i) const;
        [[nodiscard]] QStringView valueAt(qsizetype i) const;

    private:
        const QXmlStreamAttributes *m_stream = nullptr;
        const Pairs *m_pairs = nullptr;
    };

    using Open = std::function<void(QStringView name, const Attributes &attributes)>;
    using Text = std::function<void(QStringView text)>;
    using Close = std::function<void(QStringView name)>;

    explicit XML(Open open, Text text = {}, Close close = {});

    // How a pass reads: straight from the bytes where it can (the way every reader goes), or
    // only through the stream reader (the tests compare the two).
    enum class Way { Quick, StreamReader };

    // One pass over the part. Returns early when a callback calls stop().
    void parse(const QByteArray &part, Way way = Way::Quick);
    // Ends the pass after the current callback.
    void stop() { m_stopped = true; }

    // The part of a qualified name after its last ":"; a name without one, or one made only of
    // colons, stays as it is.
    [[nodiscard]] static QStringView bare(QStringView qualified);

    // The part as the stream reader is given it: without document type declarations, without
    // the tags of elements deeper than the cap (their content kept), and with long runs of
    // characters broken by empty comments. The part itself when nothing is changed, or when it
    // is not in an encoding that keeps markup in ASCII bytes (UTF-16, UTF-32): the pass then
    // ends at such a declaration or depth instead.
    [[nodiscard]] static QByteArray shaped(const QByteArray &part);

    // While one lives, every pass on its thread ends once stopped() says so (looked at every
    // thousand or so events), so a long read can be called off from another thread.
    class Watch
    {
    public:
        explicit Watch(std::function<bool()> stopped);
        ~Watch();
        Watch(const Watch &) = delete;
        Watch &operator=(const Watch &) = delete;
        // Whether the innermost watch of this thread says stop.
        [[nodiscard]] static bool stopped();

    private:
        std::function<bool()> m_stopped;
        const std::function<bool()> *m_outer;
    };

private:
    friend class XMLQuick;
    // The stream reader's pass from byte from, inside the elements open there (qualified names,
    // outermost first), whose starts were reported already.
    void streamFrom(const QByteArray &part, qsizetype from, const QList<QByteArrayView> &open);

    Open m_open;
    Text m_text;
    Close m_close;
    bool m_stopped = false;
};
