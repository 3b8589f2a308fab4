// The page's events, and its start.

// The text box is the input again, not the file opened.
function useBox() {
  if (!state.file) return;
  state.file = null;
  // Emptied, so that choosing the same file again is a change, and is converted.
  picker.value = '';
  sourceNote.textContent = 'Or drop a file (UTF-8 or UTF-16) on the page.';
}

function openFile(chosen) {
  state.file = chosen;
  box.value = '';
  sourceNote.textContent = chosen.name + ', ' + count.format(chosen.size) +
      ' bytes. Typing in the box converts the box instead.';
  convert();
}

box.addEventListener('input', () => {
  useBox();
  clearTimeout(state.timer);
  changed();
  state.timer = setTimeout(convert, kInputPause);
});
picker.addEventListener('change', () => {
  if (picker.files.length) openFile(picker.files[0]);
});
document.addEventListener('dragover', (event) => {
  if (!event.dataTransfer.types.includes('Files')) return;
  event.preventDefault();
  event.dataTransfer.dropEffect = 'copy';
  document.body.classList.add('dropping');
});
document.addEventListener('dragleave', (event) => {
  if (!event.relatedTarget) document.body.classList.remove('dropping');
});
document.addEventListener('drop', (event) => {
  document.body.classList.remove('dropping');
  if (!event.dataTransfer.files.length) return;
  event.preventDefault();
  picker.value = '';
  openFile(event.dataTransfer.files[0]);
});
copyGuids.addEventListener('click', async () => {
  if (state.guids) copy(await state.guids.text(), 'every GUID');
});
scroller.addEventListener('scroll', () => {
  const left = scroller.scrollHeight - scroller.scrollTop - scroller.clientHeight;
  if (left < scroller.clientHeight && rows.rows.length < state.records.length) showMoreRows(false);
});
rows.addEventListener('click', (event) => {
  const td = event.target.closest('td, th');
  if (!td) return;
  for (const focused of rows.querySelectorAll('[tabindex="0"]')) focused.tabIndex = -1;
  td.tabIndex = 0;
  copyCell(td);
});
rows.addEventListener('keydown', (event) => {
  const td = event.target.closest('td, th');
  if (!td) return;
  if (event.key === 'Enter' || event.key === ' ') {
    event.preventDefault();
    copyCell(td);
  } else if (moveFocus(td, event.key, event.ctrlKey)) {
    event.preventDefault();
  }
});
findButton.addEventListener('click', () => {
  if (state.running !== null || !state.offered) return;
  searchStatus.textContent = 'Reading the GUIDs…';
  begin('guids');
  post({type: 'guids', job: state.job});
});
cancelButton.addEventListener('click', () => cancelSearch('Search cancelled.'));
// A link to another id opened, or the # edited, while the page is open.
window.addEventListener('hashchange', openLink);

compiled.catch((error) => {
  // No WebAssembly, or no DecompressionStream: nothing here can work.
  summary.textContent = 'This browser cannot run the converter: ' + error.message;
  box.disabled = true;
  picker.disabled = true;
  setPhase('failed');
});
setPhase('loading');
startConverter();
if (!openLink() && box.value) convert();
