#pragma once

#include "ProcessResponse.h"
#include "TaskDocument.h"
#include "TaskWork.h"

#include <QString>

#include <variant>

class PhotoLocator;
class ProcessingCatalogue;

// Checks a parsed task against the catalogue and the photos the service keeps, and turns
// it into the work to render: the template's look, each photo's crop and turn, the sizes and
// qualities, and the options the method's parameters give.
class TaskPlanner {
public:
    struct Refusal {
        ProcessResponse::Error code;
        QString description;
    };

    TaskPlanner(const ProcessingCatalogue &catalogue, const PhotoLocator &photos);

    // Collage parameters: "template_name", "animation" (0/1), "text" (base64 of UTF-8; drawn
    // by text templates only). Caricature parameters: "type" (the template's id),
    // "crop_portrait" and "cartoon" ("true"/"false"). An animation is made only for a
    // template that animates (collage) or for "animated_caricature".
    std::variant<TaskWork, Refusal> plan(const TaskDocument &task) const;

private:
    const ProcessingCatalogue &m_catalogue;
    const PhotoLocator &m_photos;
};
