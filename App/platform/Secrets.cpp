#include "Secrets.h"

#undef signals // glib headers use the name
#include <libsecret/secret.h>
#define signals Q_SIGNALS

namespace {

const SecretSchema *schema()
{
    static const SecretSchema s = {
        "com.tamsor.ai.Secret",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SecretSchemaAttributeType(0)},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &s;
}

} // namespace

namespace Secrets {

std::optional<QByteArray> lookup(const QString &service, const QString &account)
{
    GError *error = nullptr;
    const auto s = service.toUtf8();
    const auto a = account.toUtf8();
    SecretValue *value = secret_password_lookup_binary_sync(schema(), nullptr, &error, "service", s.constData(),
                                                             "account", a.constData(), nullptr);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    if (!value)
        return std::nullopt;
    gsize length = 0;
    const gchar *bytes = secret_value_get(value, &length);
    QByteArray out(bytes, qsizetype(length));
    secret_value_unref(value);
    return out;
}

bool store(const QString &service, const QString &account, const QByteArray &value, Collection where)
{
    GError *error = nullptr;
    const auto s = service.toUtf8();
    const auto a = account.toUtf8();
    const auto label = QStringLiteral("Tamsor (%1)").arg(account).toUtf8();
    SecretValue *secret = secret_value_new(value.constData(), value.size(), "text/plain");
    const gchar *collection = where == Collection::Default ? SECRET_COLLECTION_DEFAULT : SECRET_COLLECTION_SESSION;
    const gboolean ok = secret_password_store_binary_sync(schema(), collection, label.constData(), secret, nullptr,
                                                          &error, "service", s.constData(), "account",
                                                          a.constData(), nullptr);
    secret_value_unref(secret);
    if (error) {
        g_error_free(error);
        return false;
    }
    return ok;
}

bool available()
{
    GError *error = nullptr;
    SecretService *service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    const bool answered = service && !error;
    if (error)
        g_error_free(error);
    if (service)
        g_object_unref(service);
    return answered;
}

bool clear(const QString &service, const QString &account)
{
    GError *error = nullptr;
    const auto s = service.toUtf8();
    const auto a = account.toUtf8();
    const gboolean ok = secret_password_clear_sync(schema(), nullptr, &error, "service", s.constData(), "account",
                                                   a.constData(), nullptr);
    if (error) {
        g_error_free(error);
        return false;
    }
    return ok;
}

} // namespace Secrets
