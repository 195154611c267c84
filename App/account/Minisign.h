#pragma once
// Checks a release archive's signature in minisign's form (Ed25519 over the BLAKE2b-512 hash
// of the file, "ED"; plus the signature over the trusted comment), against a public key in
// minisign's form (the Base64 line of a public key file, or the whole file). Any thread.
#include <QByteArray>

namespace Minisign {
// The BLAKE2b-512 hash of a file, fed piece by piece.
class Hash
{
public:
    Hash();
    ~Hash();
    Hash(const Hash &) = delete;
    Hash &operator=(const Hash &) = delete;
    void add(const QByteArray &bytes);
    [[nodiscard]] QByteArray result(); // 64 bytes; the hash is spent after

private:
    // The hash state wants 64-byte alignment, which a coroutine frame does not give: kept apart.
    void *m_state = nullptr;
};

// Whether `signature` (the text of a .minisig file) signs the file whose BLAKE2b-512 hash is
// `hash` with `publicKey`: the key ids agree, the file signature and the trusted comment's
// signature hold. Only the hashed form is accepted.
[[nodiscard]] bool verify(const QByteArray &publicKey, const QByteArray &signature, const QByteArray &hash);
} // namespace Minisign
