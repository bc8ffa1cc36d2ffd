// "Your drawings": the files the browser keeps in the drawing folder, listed under the picture by
// kind (drawings, the snapshot key's pictures, prints), each with its size, a link that downloads
// it and Delete, which asks first. The list follows the folder: a Save, a snapshot, a file from
// Open file or one another tab stored shows at once.
"use strict";
(function () {
  const page = window.quorvantis;
  const $ = id => document.getElementById(id);
  const panel = $("drawings");
  const toggle = $("show-drawings");
  const Kinds = [
    { title: "Drawings", test: name => !/^quorvantis-(print-)?[0-9]{3}\.png$/.test(name) },
    { title: "Snapshots", test: name => /^quorvantis-[0-9]{3}\.png$/.test(name) },
    { title: "Prints", test: name => /^quorvantis-print-[0-9]{3}\.png$/.test(name) },
  ];
  let asking = null; // the name whose Delete waits for its answer

  function size(bytes) {
    if (bytes < 1000) return bytes + " bytes";
    if (bytes < 1000 * 1000) return (bytes / 1000).toFixed(1) + " kB";
    return (bytes / 1000 / 1000).toFixed(1) + " MB";
  }

  function element(tag, text, attributes = {}) {
    const made = document.createElement(tag);
    if (text !== undefined) made.textContent = text;
    for (const [name, value] of Object.entries(attributes)) made.setAttribute(name, value);
    return made;
  }

  function button(text, action) {
    const made = element("button", text);
    made.addEventListener("click", () => {
      made.blur();
      action();
    });
    return made;
  }

  function row(file) {
    const line = element("tr", undefined, { "data-file": file.name });
    line.append(element("td", file.name), element("td", size(file.size), { class: "size" }));
    const actions = element("td");
    if (asking === file.name) {
      actions.append(
        element("span", "Delete " + file.name + " from this browser? "),
        button("Delete", () => {
          asking = null;
          page.removeFile(file.name).then(told => {
            if (told) page.showMessage(told); // (a failure of the storage is told already)
            refresh();
          });
        }),
        " ",
        button("Keep", () => {
          asking = null;
          refresh();
        })
      );
    } else {
      const link = element("a", "Download");
      page.linkFile(link, file.name);
      actions.append(link, " ", button("Delete", () => {
        asking = file.name;
        refresh();
      }));
    }
    line.append(actions);
    return line;
  }

  function refresh() {
    if (panel.hidden) return;
    const files = page.folderFiles();
    panel.replaceChildren();
    if (files.length === 0) {
      panel.append(element("p", "The browser keeps no drawings of yours yet."));
      return;
    }
    for (const kind of Kinds) {
      const mine = files.filter(file => kind.test(file.name));
      if (mine.length === 0) continue;
      const table = element("table");
      for (const file of mine) table.append(row(file));
      panel.append(element("h2", kind.title), table);
    }
  }

  toggle.addEventListener("click", () => {
    toggle.blur();
    panel.hidden = !panel.hidden;
    toggle.setAttribute("aria-expanded", String(!panel.hidden));
    asking = null;
    refresh();
  });
  page.onFolderChanged = refresh;
})();
