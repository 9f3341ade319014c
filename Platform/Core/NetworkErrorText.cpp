/*
 * Turns a QNetworkReply error code into one short sentence for users, grouping related codes under
 * a shared message and passing each through Qt's translation under the context "NetworkErrorText".
 */
#include "NetworkErrorText.h"

#include <QCoreApplication>

namespace platform {

QString NetworkErrorText::forError(QNetworkReply::NetworkError error) {
    // The literals are translated at call time, so a translation file must list them under this
    // same context to take effect.
    const auto text = [](const char *words) {
        return QCoreApplication::translate("NetworkErrorText", words);
    };
    switch (error) {
    // No error gives an empty string, which callers can test for.
    case QNetworkReply::NoError:
        return {};
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyConnectionClosedError:
        return text("Could not connect to the server.");
    case QNetworkReply::HostNotFoundError:
        return text("A server with the specified hostname could not be found.");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return text("The request timed out.");
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError:
        return text("The network connection was lost.");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return text("The Internet connection appears to be offline.");
    case QNetworkReply::SslHandshakeFailedError:
        return text("An SSL error has occurred and a secure connection to the server cannot be "
                    "made.");
    case QNetworkReply::OperationCanceledError:
        return text("The request was cancelled.");
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return text("Too many redirects.");
    case QNetworkReply::ProtocolUnknownError:
        return text("The address is not supported.");
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::AuthenticationRequiredError:
        return text("The server asked for a sign-in.");
    // Every code not listed above, including HTTP-level errors such as content not found or a
    // server error, falls back to this general sentence.
    default:
        return text("The request could not be completed.");
    }
}

} // namespace platform
