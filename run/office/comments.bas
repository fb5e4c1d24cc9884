' The comments of a run put into the open document inside LibreOffice:
' office_annotations::Add (libreoffice.cc) adds this module for one call of
' AddComments and removes it after. The steps are those of its call-by-call
' path there: each paragraph's cursor steps, every place taken as a cursor
' before the first comment goes in, then the comments from the end back.
Option Explicit

Function CodePoints(s As String) As Long
  Dim i As Long, n As Long, c As Long, p As Long
  For i = 1 To Len(s)
    c = Asc(Mid(s, i, 1))
    If c < 0 Then c = c + 65536
    If c < 56320 Or c > 57343 Or p < 55296 Or p > 56319 Then n = n + 1
    p = c
  Next i
  CodePoints = n
End Function

'' The cursor's steps to each code point and to the end; for a paragraph of
' text portions only, a step per code point: its length then.
Function CursorSteps(oParagraph As Object) As Variant
  Dim oPortions As Object, oPortion As Object
  Dim aTypes() As String, aTexts() As String, aOwn() As Long, aSteps() As Long
  Dim n As Long, i As Long, j As Long, nOpen As Long, nCount As Long, nAt As Long, nStep As Long
  Dim bPlain As Boolean, sJoined As String, sWhole As String, nLength As Long
  oPortions = oParagraph.createEnumeration()
  ReDim aTypes(0 To 7) As String
  ReDim aTexts(0 To 7) As String
  bPlain = True
  Do While oPortions.hasMoreElements()
    oPortion = oPortions.nextElement()
    If n > UBound(aTypes) Then
      ReDim Preserve aTypes(0 To 2 * n + 1) As String
      ReDim Preserve aTexts(0 To 2 * n + 1) As String
    End If
    aTypes(n) = oPortion.TextPortionType
    aTexts(n) = oPortion.getString()
    nLength = nLength + Len(aTexts(n))
    If aTypes(n) <> "Text" Then bPlain = False
    n = n + 1
  Loop
  If bPlain Then
    CursorSteps = nLength
    Exit Function
  End If
  ReDim aOwn(0 To n - 1) As Long
  For i = 0 To n - 1
    Select Case aTypes(i)
      Case "Bookmark", "ReferenceMark", "DocumentIndexMark", "Redline", "Ruby", "SoftPageBreak", "ContentControl"
        aOwn(i) = 0
      Case Else
        aOwn(i) = 1
    End Select
  Next i
  For i = n - 1 To 0 Step -1
    If aTypes(i) = "AnnotationEnd" Then
      nOpen = nOpen + 1
    ElseIf aTypes(i) = "Annotation" And nOpen > 0 Then
      nOpen = nOpen - 1
      aOwn(i) = 0
    End If
  Next i
  sWhole = oParagraph.getString()
  nCount = CodePoints(sWhole)
  ReDim aSteps(0 To nCount) As Long
  For i = 0 To n - 1
    sJoined = sJoined & aTexts(i)
    For j = 1 To CodePoints(aTexts(i))
      If nAt <= nCount Then aSteps(nAt) = nStep
      nAt = nAt + 1
      If aTypes(i) = "Text" Then nStep = nStep + 1
    Next j
    If aTypes(i) <> "Text" Then nStep = nStep + aOwn(i)
  Next i
  If nAt <> nCount Or StrComp(sJoined, sWhole, 0) <> 0 Then
    For i = 0 To nCount
      aSteps(i) = i
    Next i
  Else
    aSteps(nCount) = nStep
  End If
  CursorSteps = aSteps
End Function

Function StepAt(aSteps As Variant, nAt As Long) As Long
  Dim n As Long
  n = nAt
  If n < 0 Then n = 0
  If IsArray(aSteps) Then
    If n > UBound(aSteps) Then n = UBound(aSteps)
    StepAt = aSteps(n)
  Else
    If n > aSteps Then n = aSteps
    StepAt = n
  End If
End Function

Sub GoRight(oCursor As Object, ByVal nCount As Long, bExpand As Boolean)
  Dim nStep As Long
  Do While nCount > 0
    nStep = nCount
    If nStep > 32767 Then nStep = 32767
    oCursor.goRight(nStep, bExpand)
    nCount = nCount - nStep
  Loop
End Sub

Function AddComments(oDocument As Object, aParagraphs As Variant, aGroupEnds As Variant, aBegins As Variant, _
                     aEnds As Variant, aTexts As Variant, sAuthor As String) As Variant
  Dim oParagraph As Object, oText As Object, oStart As Object, oField As Object, aCursors() As Object
  Dim aSteps As Variant, g As Long, i As Long, nFirst As Long, nLast As Long, nAdded As Long
  Dim nBegin As Long, nEnd As Long
  On Error GoTo Failed
  For g = 0 To UBound(aParagraphs)
    oParagraph = aParagraphs(g)
    nLast = aGroupEnds(g) - 1
    oText = oParagraph.getText()
    oStart = oParagraph.getStart()
    aSteps = CursorSteps(oParagraph)
    ReDim aCursors(nFirst To nLast) As Object
    For i = nFirst To nLast
      nBegin = StepAt(aSteps, aBegins(i))
      nEnd = StepAt(aSteps, aEnds(i))
      aCursors(i) = oText.createTextCursorByRange(oStart)
      GoRight(aCursors(i), nBegin, False)
      GoRight(aCursors(i), nEnd - nBegin, True)
    Next i
    For i = nFirst To nLast
      oField = oDocument.createInstance("com.sun.star.text.textfield.Annotation")
      oField.Author = sAuthor
      oField.Initials = sAuthor
      oField.Content = aTexts(i)
      oText.insertTextContent(aCursors(i), oField, True)
      nAdded = nAdded + 1
    Next i
    nFirst = nLast + 1
  Next g
  AddComments = Array(nAdded, "")
  Exit Function
Failed:
  AddComments = Array(nAdded, Error(Err) & " (Basic, line " & Erl & ")")
End Function
