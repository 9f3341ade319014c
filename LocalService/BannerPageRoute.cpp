/*
 * Serves one fixed HTML banner page to read requests at its path. Every request gets the same
 * bytes; the query matters only to the script that runs in the browser.
 */
#include "BannerPageRoute.h"

BannerPageRoute::BannerPageRoute(const QString &basePath) : ServiceRoute(basePath) {}

bool BannerPageRoute::matches(const ServiceRequest &request) const {
    return isRead(request) && isAt(request, QStringLiteral("/banner/offer.html"));
}

ServiceResponse BannerPageRoute::answer(const ServiceRequest &) {
    return ServiceResponse::make(200, page(), "text/html; charset=utf-8");
}

QByteArray BannerPageRoute::page() {
    // getParams skips the control keys auto and away. It turns whole-number values, negative ones
    // included, into numbers, so "i=5" gives 5 while "5.0" stays text. With away=1, finish
    // rebuilds the URL under localhost without the two control keys, so the new page does not
    // finish again by itself. Otherwise finish only changes the hash, which does not reload the
    // page. With auto=1 the page calls finish 100 ms after it loads.
    return R"html(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Kelvo: a new effect</title>
<style>
  body { margin: 0; font-family: sans-serif; background: #1d2b3a; color: #ffffff; text-align: center; }
  .card { margin: 32px 16px; padding: 24px 16px; border-radius: 12px;
          background: linear-gradient(160deg, #ff8a3d, #d9365e); }
  h1 { font-size: 24px; margin: 0 0 12px; }
  p { font-size: 16px; margin: 0 0 20px; }
  button { font-size: 18px; padding: 10px 28px; border: 0; border-radius: 22px;
           background: #ffffff; color: #d9365e; }
</style>
<script>
  // The command this page leads to, from its own query: numbers stay numbers.
  function getParams() {
    var params = {};
    new URLSearchParams(window.location.search).forEach(function (value, key) {
      if (key === "auto" || key === "away") return;
      params[key] = /^-?[0-9]+$/.test(value) ? parseInt(value, 10) : value;
    });
    return JSON.stringify(params);
  }
  function finish() {
    var query = new URLSearchParams(window.location.search);
    if (query.get("away") === "1") {
      var other = new URL(window.location.href);
      other.hostname = "localhost";
      other.searchParams.delete("away");
      other.searchParams.delete("auto");
      other.hash = "done";
      window.location.href = other.href;
      return;
    }
    window.location.hash = "done";
  }
  window.addEventListener("load", function () {
    if (new URLSearchParams(window.location.search).get("auto") === "1")
      setTimeout(finish, 100);
  });
</script>
</head>
<body>
  <div class="card">
    <h1>A new effect is waiting</h1>
    <p>Turn your photo into a painting in one tap.</p>
    <button id="go" onclick="finish()">Show me</button>
  </div>
</body>
</html>
)html";
}
