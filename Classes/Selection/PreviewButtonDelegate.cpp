/*
 * Empty default bodies for each delegate operation, so a subclass overrides only the gestures it
 * handles.
 */
#include "PreviewButtonDelegate.h"

void PreviewButtonDelegate::deleteImage(const Image &, PreviewButton *, qint64) {}

void PreviewButtonDelegate::selectImage(const Image &, PreviewButton *, qint64) {}

void PreviewButtonDelegate::longPressActionForButton(PreviewButton *, const Image &, qint64) {}

void PreviewButtonDelegate::startActing() {}

void PreviewButtonDelegate::finishActing() {}
