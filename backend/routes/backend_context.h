#pragma once

#include <QString>

class AccountStore;
class Database;
class KeyProvisioner;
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
    QString botLink;
};
