/*
 * Resolves the name without case and hands an existing file to Qt's desktop services as a local
 * file URL.
 */
#include "platform/win/Shell.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include "platform/win/Paths.h"

bool ShellOpenDocument(const String& FileName) {
  // Needs a GUI application; false otherwise.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  const String File = ResolvePath(FileName);
  if (File.empty() || !FileExists(File)) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(File)));
}
