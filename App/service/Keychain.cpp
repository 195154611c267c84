#include "Keychain.h"

#include "Secrets.h"

#include <QStringDecoder>

namespace {

// The session collection already answers a lookup of the default variant (the secret service
// searches every unlocked collection), so the legacy read and delete have nothing left to do.
class SecretServiceBackend final : public Keychain::Backend
{
public:
    std::optional<QByteArray> lookup(const QString &key, Keychain::Variant variant) override
    {
        if (variant == Keychain::Variant::Legacy)
            return std::nullopt;
        return Secrets::lookup(QString::fromLatin1(Keychain::service), key);
    }
    void remove(const QString &key, Keychain::Variant variant) override
    {
        if (variant == Keychain::Variant::Default)
            Secrets::clear(QString::fromLatin1(Keychain::service), key);
    }
    bool add(const QString &key, const QByteArray &value, Keychain::Variant variant) override
    {
        const auto where = variant == Keychain::Variant::Default ? Secrets::Collection::Default
                                                                 : Secrets::Collection::Session;
        return Secrets::store(QString::fromLatin1(Keychain::service), key, value, where);
    }
};

Keychain::Backend *&override()
{
    static Keychain::Backend *b = nullptr;
    return b;
}

std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

Keychain::Backend &Keychain::backend()
{
    static SecretServiceBackend real;
    return override() ? *override() : real;
}

QHash<QString, QString> &Keychain::memory()
{
    static QHash<QString, QString> m;
    return m;
}

std::optional<QString> Keychain::read(const QString &key)
{
    if (auto it = memory().constFind(key); it != memory().constEnd())
        return *it;
    for (auto variant : {Variant::Default, Variant::Legacy}) {
        const auto data = backend().lookup(key, variant);
        if (!data)
            continue;
        const auto text = decodeUtf8(*data);
        if (!text || text->isEmpty())
            continue;
        memory().insert(key, *text);
        return text;
    }
    return std::nullopt;
}

void Keychain::write(const std::optional<QString> &value, const QString &key)
{
    const bool present = value && !value->isEmpty();
    if (present)
        memory().insert(key, *value);
    else
        memory().remove(key);

    backend().remove(key, Variant::Default);
    backend().remove(key, Variant::Legacy);
    if (!present)
        return;

    const auto bytes = value->toUtf8();
    if (!backend().add(key, bytes, Variant::Default))
        backend().add(key, bytes, Variant::Legacy);
}

void Keychain::setBackendForTesting(Backend *b)
{
    override() = b;
    memory().clear();
}

void Keychain::forgetMemoryForTesting()
{
    memory().clear();
}
