#pragma once

#include "server/core/HttpMessage.h"

namespace kivo::server {

class Site;

// The site port's pages: the defaults and version files (GET, or the workbench's empty form
// POST), the home page, the images, and the report-page and web-framework upload pages.
// fallbackHost ("127.0.0.1:8080") names the site when the request's Host header is unusable.
HttpResponse siteResponse(const Site &site, const QString &shareFolder, const QString &fallbackHost,
                          const HttpRequest &request);

} // namespace kivo::server
