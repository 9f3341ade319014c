/*
 * Accepts analytics screen-view posts: it checks the form fields and answers, keeping nothing.
 */
#include "ScreenViewRoute.h"

#include "FormBody.h"

bool ScreenViewRoute::matches(const ServiceRequest &request) const {
    return request.method == "POST" && isAt(request, QStringLiteral("/collect"));
}

ServiceResponse ScreenViewRoute::answer(const ServiceRequest &request) {
    const FormBody form = FormBody::parse(request.body);
    QByteArrayList missing;
    // A field that is absent or empty counts as missing. Every missing name is listed in this
    // order, e.g. "Missing cd, qt".
    for (const char *field : {"v", "tid", "cid", "t", "cd", "qt"}) {
        if (form.value(field).value_or(QByteArray()).isEmpty())
            missing.append(field);
    }
    if (!missing.isEmpty())
        return ServiceResponse::make(400, "Missing " + missing.join(", ") + '\n');
    // Reached only once every field is present, so any non-empty t other than "screenview" lands
    // here.
    if (form.value("t") != QByteArray("screenview"))
        return ServiceResponse::make(400, "Only screen views are collected\n");
    return ServiceResponse::make(200, {});
}
