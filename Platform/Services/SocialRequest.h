#pragma once

#include "Account.h"
#include "Platform/Core/HttpResponse.h"
#include "Platform/Core/MultipartFormData.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace platform {

// A multipart POST to an outside service made for one of the user's accounts: the request
// carries the account's token as "Authorization: Bearer <token>", only over https or over
// plain http to a loopback address, and follows no redirect (a 3xx is its answer). Made and
// performed on any thread; the answer arrives on the main thread.
class SocialRequest {
public:
    using Handler = std::function<void(const HttpResponse &response)>;

    // The request goes to path below baseUrl (the rule of MultipartFormData).
    SocialRequest(const QUrl &baseUrl, const QString &path);

    void setAccount(const Account &account) { m_account = account; }
    std::optional<Account> account() const { return m_account; }
    // False with *error for a MIME type that is not "type/subtype".
    bool addMultipartData(const QByteArray &data, const QString &name, const QString &type,
                          const QString &fileName, QString *error = nullptr);

    // Without an account, or for an address the token may not go to, the handler gets a
    // failed answer without a request being sent.
    void performRequest(Handler handler);

private:
    MultipartFormData m_form;
    std::optional<Account> m_account;
};

} // namespace platform
