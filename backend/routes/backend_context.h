/*
 * Bundles references to the backend's parts so that handlers take one argument; forward
 * declarations are enough for references, and only the link text is held by value.
 */
#pragma once

#include <QString>

class AccountStore;
class Database;
class KdfPool;
class KeyProvisioner;
class LoginThrottle;
class PasswordHasher;
class RegisterKeyStore;
class ServerCatalogue;
class SessionStore;

// The parts the route handlers work with; owned by main.
struct BackendContext {
    Database& db;
    AccountStore& accounts;
    SessionStore& sessions;
    RegisterKeyStore& registerKeys;
    ServerCatalogue& catalogue;
    KeyProvisioner& keys;
    const PasswordHasher& hasher;
    KdfPool& kdf;
    LoginThrottle& throttle;
    QString botLink;
};
