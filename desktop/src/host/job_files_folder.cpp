/*
 * Finds the folder where a job's files are kept, in two steps: the job's place is read out of the
 * snapshot text, then turned into a folder. Folders are looked up but not created here, so a job
 * without a Jobs folder falls back to a broader one.
 */
#include "job_files_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/files/output_names.h"
#include "core/files/sanitize_path.h"

namespace kerfwise::host {
namespace {

// The default name goes through the same sanitizing as a typed one.
QString path_part(const QString& text, std::string_view when_empty) {
  const QString chosen =
      text.isEmpty() ? QString::fromUtf8(when_empty.data(), when_empty.size()) : text;
  return QString::fromStdString(sanitize_path_part(chosen.toStdString()));
}

bool is_folder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

}  // namespace

QString job_files_folder(const JobPlace& place) {
  if (place.output_folder.trimmed().isEmpty()) return QDir::homePath();
  const QDir output(place.output_folder);
  // Customer "Smith" with no job name, under output folder "/out", gives "/out/Smith/Job/Jobs",
  // provided sanitizing leaves the names unchanged.
  const QString jobs =
      output.filePath(path_part(place.customer, kDefaultCustomer) + QLatin1Char('/') +
                      path_part(place.job, kDefaultJob) + QStringLiteral("/Jobs"));
  if (is_folder(jobs)) return QDir::toNativeSeparators(jobs);
  if (is_folder(place.output_folder)) return place.output_folder;
  return QDir::homePath();
}

// Needs no error checks: Qt's JSON classes turn unparsable text, a missing key or a value of the
// wrong type into an empty object or string.
JobPlace job_place_from_snapshot(const QString& snapshot_text) {
  const QJsonObject document = QJsonDocument::fromJson(snapshot_text.toUtf8())
                                   .object()
                                   .value(QStringLiteral("document"))
                                   .toObject();
  const QJsonObject settings = document.value(QStringLiteral("settings")).toObject();
  const QJsonObject job = document.value(QStringLiteral("job")).toObject();
  return {settings.value(QStringLiteral("outputFolder")).toString(),
          job.value(QStringLiteral("customer")).toString(),
          job.value(QStringLiteral("name")).toString()};
}

}  // namespace kerfwise::host
