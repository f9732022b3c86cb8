-- pandoc reader of the teacher's guides for their web page. The guides are
-- plain text first (they are the Windows README.txt): a backslash is itself
-- (C:\Program Files, \NUL), quotes stay as typed, blanks inside a file name
-- are all there ("b   .rez"). Markdown gives them only headings, lists,
-- indented text and pictures; everything else it could read into them is
-- switched off, and what no option switches off is done here:
--   - a backslash is doubled, so that neither "\)" nor "\NUL" is an escape
--     or a TeX command;
--   - two or more blanks inside a line become as many no-break spaces, which
--     the browser shows as they are.
-- Indented blocks (4 blanks or more) are shown as they are and left alone.
-- The first file given is in the page's language (Romanian); every later one
-- is English and is marked lang="en".
--   pandoc --from=reader.lua ghid-profesor.md teacher-guide.md
local markdown = table.concat({
  "markdown",
  "-smart", "-all_symbols_escapable", "-escaped_line_breaks",
  "-raw_tex", "-raw_html", "-raw_attribute", "-tex_math_dollars",
  "-subscript", "-superscript", "-strikeout", "-line_blocks",
  "-footnotes", "-inline_notes", "-citations", "-example_lists", "-fancy_lists",
  "-definition_lists", "-simple_tables", "-multiline_tables", "-grid_tables",
  "-pipe_tables", "-table_captions", "-yaml_metadata_block", "-pandoc_title_block",
  "-fenced_divs", "-bracketed_spans", "-native_divs", "-native_spans",
  "-header_attributes", "-link_attributes", "-inline_code_attributes",
  "-implicit_header_references", "-fenced_code_blocks", "-backtick_code_blocks",
  "+autolink_bare_uris",
}, "")

local no_break_space = "\u{a0}"

local function plain_line(line)
  line = line:gsub("%s+$", "")
  if line:match("^    ") then
    return line
  end
  line = line:gsub("\\", "\\\\")
  return (line:gsub("(%S)(  +)", function(before, blanks)
    return before .. no_break_space:rep(#blanks)
  end))
end

function Reader(sources, options)
  local blocks = {}
  for number, source in ipairs(sources) do
    local lines = {}
    for line in (source.text .. "\n"):gmatch("([^\n]*)\n") do
      table.insert(lines, plain_line(line:gsub("\r$", "")))
    end
    local guide = pandoc.read(table.concat(lines, "\n"), markdown, options)
    if number == 1 then
      for _, block in ipairs(guide.blocks) do
        table.insert(blocks, block)
      end
    else
      table.insert(blocks, pandoc.Div(guide.blocks, pandoc.Attr("", {}, { lang = "en" })))
    end
  end
  return pandoc.Pandoc(blocks)
end
