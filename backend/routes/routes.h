#pragma once

class Router;
struct BackendContext;

// Each adds its group of routes under /api/v1.
void addAuthRoutes(Router& router, BackendContext& context);
void addRegisterRoutes(Router& router, BackendContext& context);
void addMeRoutes(Router& router, BackendContext& context);
void addMobileConfigRoutes(Router& router, BackendContext& context);
// The development stand-in for the Telegram bot, outside /api/v1, answered to local callers only.
void addDevBotRoutes(Router& router, BackendContext& context);

inline constexpr auto apiPrefix = "/api/v1";
