// File hand-over to and from the web view: a text download under a given name, and a file
// chooser that reads the chosen file as text.

export function downloadTextFile(fileName, text, type = "text/plain") {
  downloadBlob(fileName, new Blob([text], { type }));
}

// Text or bytes alike: a hidden link to the blob, clicked once.
export function downloadBlob(fileName, blob) {
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  link.style.display = "none";
  document.body.appendChild(link);
  link.click();
  link.remove();
  // The web view may accept the download a moment after the click (the desktop window decides
  // where it goes first); the file stays addressable for a minute.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

// Resolves with { name, text } for the chosen file, or null when nothing is chosen. A read
// failure rejects.
export function chooseTextFile(accept) {
  return new Promise((resolve, reject) => {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = accept;
    input.style.display = "none";
    input.addEventListener("change", () => {
      const file = input.files && input.files[0];
      input.remove();
      if (!file) {
        resolve(null);
        return;
      }
      file.text().then((text) => resolve({ name: file.name, text }), reject);
    });
    input.addEventListener("cancel", () => {
      input.remove();
      resolve(null);
    });
    document.body.appendChild(input);
    input.click();
  });
}
