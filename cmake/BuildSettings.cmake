# Settings fixed at build time. They end up in build_settings.h; nothing at run time changes them.
set(ZELMORA_API_BASE_URL "https://api.zelmora.app/api/v1" CACHE STRING "Backend base address, path /api/v1")
set(ZELMORA_ACCOUNT_SITE_URL "https://zelmora.app" CACHE STRING "Account web site")
set(ZELMORA_SUPPORT_EMAIL "support@zelmora.app" CACHE STRING "Support e-mail address")
set(ZELMORA_STORE_URL "https://zelmora.app/download" CACHE STRING "Store listing link")
set(ZELMORA_TELEGRAM_WEB_HOST "t.me" CACHE STRING "Telegram web-link host")
set(ZELMORA_TELEGRAM_WEB_HOST_ALT "telegram.me" CACHE STRING "Telegram second web-link host")
set(ZELMORA_APPLE_APP_GROUP "group.app.zelmora.vpn" CACHE STRING "Application group the tunnel plug-in needs on Apple platforms")
set(ZELMORA_APPLE_EXTENSION_ID "app.zelmora.vpn.tunnel" CACHE STRING "Tunnel extension identifier on Apple platforms")
set(ZELMORA_BUILD_NUMBER "1" CACHE STRING "Build number")
set(ZELMORA_PLATFORM_NAME "" CACHE STRING "Platform name for the version gate; empty on the desktop")
set(ZELMORA_EXTRA_CA_FILE "" CACHE FILEPATH "Extra trusted CA certificate (only for builds aimed at the reference backend)")
# The tunnel service's default socket, for the service and the client alike (tunnel/wire/).
set(ZELMORA_TUNNEL_SOCKET "/run/zelmora/tunnel.sock" CACHE STRING "Socket of the tunnel service")

configure_file(${CMAKE_SOURCE_DIR}/src/build_settings.h.in ${CMAKE_BINARY_DIR}/generated/build_settings.h @ONLY)
