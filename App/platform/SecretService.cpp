// Secrets through libsecret, built as the on-demand library tamsor_secrets: the program loads it
// (and GLib under it) with the keychain's first call, through the table tamsor_secrets_calls hands over.
#include "SecretsCalls.h"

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

std::optional<QByteArray> lookupIn(const QString &service, const QString &account, Secrets::Collection where)
{
    GError *error = nullptr;
    SecretService *secrets = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (error)
        g_clear_error(&error);
    if (!secrets)
        return std::nullopt;
    const gchar *alias = where == Secrets::Collection::Default ? SECRET_COLLECTION_DEFAULT : SECRET_COLLECTION_SESSION;
    SecretCollection *collection = secret_collection_for_alias_sync(secrets, alias, SECRET_COLLECTION_NONE, nullptr, &error);
    if (error)
        g_clear_error(&error);
    std::optional<QByteArray> out;
    if (collection) {
        const auto s = service.toUtf8();
        const auto a = account.toUtf8();
        GHashTable *attributes = secret_attributes_build(schema(), "service", s.constData(), "account", a.constData(), nullptr);
        GList *items = secret_collection_search_sync(collection, schema(), attributes,
                                                     SecretSearchFlags(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS),
                                                     nullptr, &error);
        if (error)
            g_clear_error(&error);
        for (GList *at = items; at && !out; at = at->next) {
            SecretValue *value = secret_item_get_secret(SECRET_ITEM(at->data));
            if (!value)
                continue;
            gsize length = 0;
            const gchar *bytes = secret_value_get(value, &length);
            out = QByteArray(bytes, qsizetype(length));
            secret_value_unref(value);
        }
        g_list_free_full(items, g_object_unref);
        if (attributes)
            g_hash_table_unref(attributes);
        g_object_unref(collection);
    }
    g_object_unref(secrets);
    return out;
}

bool store(const QString &service, const QString &account, const QByteArray &value, Secrets::Collection where)
{
    GError *error = nullptr;
    const auto s = service.toUtf8();
    const auto a = account.toUtf8();
    const auto label = QStringLiteral("Tamsor (%1)").arg(account).toUtf8();
    SecretValue *secret = secret_value_new(value.constData(), value.size(), "text/plain");
    const gchar *collection = where == Secrets::Collection::Default ? SECRET_COLLECTION_DEFAULT : SECRET_COLLECTION_SESSION;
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

} // namespace

extern "C" Q_DECL_EXPORT const Secrets::Calls *tamsor_secrets_calls()
{
    static const Secrets::Calls calls{lookup, lookupIn, store, clear, available};
    return &calls;
}
