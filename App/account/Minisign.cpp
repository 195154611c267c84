#include "Minisign.h"

#include <QList>
#include <cstdlib>
#include <sodium.h>

namespace Minisign {
namespace {
crypto_generichash_state *state(void *bytes)
{
    return static_cast<crypto_generichash_state *>(bytes);
}

QByteArray decode(const QByteArray &line)
{
    const auto r = QByteArray::fromBase64Encoding(line.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return r ? *r : QByteArray();
}

// The key's own line: the last line that is not a comment.
QByteArray keyLine(const QByteArray &publicKey)
{
    QByteArray found;
    for (const auto &line : publicKey.split('\n')) {
        const auto t = line.trimmed();
        if (!t.isEmpty() && !t.startsWith("untrusted comment:"))
            found = t;
    }
    return found;
}
} // namespace

Hash::Hash()
{
    if (sodium_init() < 0)
        qFatal("libsodium cannot start");
    const size_t size = (crypto_generichash_statebytes() + 63) / 64 * 64;
    m_state = std::aligned_alloc(64, size);
    if (!m_state)
        qFatal("no memory for a hash");
    crypto_generichash_init(state(m_state), nullptr, 0, crypto_generichash_BYTES_MAX);
}

Hash::~Hash()
{
    std::free(m_state);
}

void Hash::add(const QByteArray &bytes)
{
    crypto_generichash_update(state(m_state), reinterpret_cast<const unsigned char *>(bytes.constData()),
                              size_t(bytes.size()));
}

QByteArray Hash::result()
{
    QByteArray out(crypto_generichash_BYTES_MAX, '\0');
    crypto_generichash_final(state(m_state), reinterpret_cast<unsigned char *>(out.data()), size_t(out.size()));
    return out;
}

bool verify(const QByteArray &publicKey, const QByteArray &signature, const QByteArray &hash)
{
    if (sodium_init() < 0 || hash.size() != crypto_generichash_BYTES_MAX)
        return false;
    // Key: "Ed", 8 bytes of key id, 32 bytes of Ed25519 public key.
    const QByteArray key = decode(keyLine(publicKey));
    if (key.size() != 2 + 8 + crypto_sign_PUBLICKEYBYTES || !key.startsWith("Ed"))
        return false;

    QList<QByteArray> lines = signature.split('\n');
    for (auto &l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    if (lines.size() < 4 || !lines[0].startsWith("untrusted comment:"))
        return false;
    // Signature: "ED" (hashed), 8 bytes of key id, 64 bytes of signature.
    const QByteArray sig = decode(lines[1]);
    if (sig.size() != 2 + 8 + crypto_sign_BYTES || !sig.startsWith("ED"))
        return false;
    if (sig.mid(2, 8) != key.mid(2, 8))
        return false; // signed with another key
    static const QByteArray trustedPrefix("trusted comment: ");
    if (!lines[2].startsWith(trustedPrefix))
        return false;
    const QByteArray trusted = lines[2].mid(trustedPrefix.size());
    const QByteArray global = decode(lines[3]);
    if (global.size() != crypto_sign_BYTES)
        return false;

    const auto *pk = reinterpret_cast<const unsigned char *>(key.constData() + 10);
    const auto *fileSig = reinterpret_cast<const unsigned char *>(sig.constData() + 10);
    if (crypto_sign_verify_detached(fileSig, reinterpret_cast<const unsigned char *>(hash.constData()),
                                    size_t(hash.size()), pk)
        != 0)
        return false;
    const QByteArray signedComment = sig.mid(10) + trusted;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(global.constData()),
                                       reinterpret_cast<const unsigned char *>(signedComment.constData()),
                                       size_t(signedComment.size()), pk)
        == 0;
}
} // namespace Minisign
