// Where the page's job files are kept: the Jobs folder of the current job in the output tree.
#pragma once

#include <QString>

namespace kerfwise::host {

struct JobPlace {
  QString output_folder;
  QString customer;
  QString job;
};

// output folder / customer / job / Jobs, named as the output tree names them (an empty customer
// or job is saved as "Customer" or "Job"); when that folder does not exist the output folder,
// and when that does not exist either (or none is set) the home folder.
QString job_files_folder(const JobPlace& place);

// The durable copy of the page's job document ({"sequence": n, "document": {...}} as JSON text)
// -> where its job files go. Anything unreadable gives an empty place.
JobPlace job_place_from_snapshot(const QString& snapshot_text);

}  // namespace kerfwise::host
